#version 120
#ifdef GL_ES
precision highp int;
precision highp float;
#endif
uniform vec4 u_nanColor;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;
uniform vec4 u_previewColor;
uniform vec4 u_constColor;
uniform vec3 u_colorMap;
uniform mat3 u_thresholdMatrix;
uniform float u_selected;
uniform float u_highlighted;
uniform float u_isPreview;
uniform float u_vecSkip;
uniform sampler1D u_colormapTexture;

varying float v_value;
varying float v_texCoord;
varying vec3 v_threshold;
varying vec3 v_ij;

void main()
{
    for (int k = 0; k < 3; ++k) {
        vec3 c = u_thresholdMatrix[k];
        if (c.x != 0.0 && (v_threshold[k] < c.y || v_threshold[k] > c.z))
            discard;
    }
    float s = u_vecSkip + 1.0;
    if (v_ij.x >= 0.0 && mod(v_ij.x, s) > 0.5)
        discard;
    if (v_ij.y >= 0.0 && mod(v_ij.y, s) > 0.5)
        discard;
    bool bMarked = u_isPreview == 1.0 || u_highlighted == 1.0 || u_selected == 1.0;
    vec4 color = u_constColor;
    if (u_isPreview == 1.0)
        color = u_previewColor;
    else if (u_highlighted == 1.0)
        color = u_highlightColor;
    else if (u_selected == 1.0)
        color = u_selectColor;
    if (!bMarked && u_colorMap.x != 0.0) {
        if (v_value > -1e30 && v_value < 1e30)
            color = texture1D(u_colormapTexture, v_texCoord);
        else
            color = u_nanColor;
    }
    gl_FragColor = color;
}
