#version 120
#ifdef GL_ES
precision highp int;
precision highp float;
#endif
uniform vec4 u_nanColor;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;
uniform vec4 u_outlineColor;
uniform vec4 u_previewColor;
uniform float u_highlightOutlineOnly;
uniform float u_useOutlineColor;
uniform float u_maskMode;
uniform vec4 u_maskColor;
uniform float u_outlineSelectMode;
uniform vec4 u_constColor;
uniform float u_alphaValue;
uniform float u_enableLight;
uniform vec3 u_colorMap;
uniform mat3 u_thresholdMatrix;
uniform float u_selected;
uniform float u_highlighted;
uniform float u_isPreview;
uniform sampler1D u_colormapTexture;

varying float v_value;
varying float v_texCoord;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec3 v_normal;

// PLAIN_STATE (the plain variant): no threshold channel, no mask, nothing
// previewed, highlighted or selected, and no specular light; the rest is
// the same code, so the variant draws the same picture.
void main()
{
#ifndef PLAIN_STATE
    for (int k = 0; k < 3; ++k) {
        vec3 c = u_thresholdMatrix[k];
        if (c.x != 0.0 && (v_threshold[k] < c.y || v_threshold[k] > c.z))
            discard;
    }
    if (u_maskMode == 1.0) {
        gl_FragColor = u_maskColor;
        return;
    }
#endif
    bool bOutline = v_isOutline > 0.5;
#ifndef PLAIN_STATE
    bool bMarked = bOutline || u_highlightOutlineOnly == 0.0;
    bool bHighlight = u_highlighted == 1.0 && bMarked && u_outlineSelectMode != 1.0;
    bool bSelect = u_selected == 1.0 && bMarked && u_outlineSelectMode != 1.0;
    bool bPreview = u_isPreview == 1.0;
#else
    const bool bHighlight = false;
    const bool bSelect = false;
    const bool bPreview = false;
#endif
    vec4 color = u_constColor;
    if (bPreview)
        color = u_previewColor;
    else if (bHighlight)
        color = u_highlightColor;
    else if (bSelect)
        color = u_selectColor;
    else if (bOutline && u_useOutlineColor == 1.0)
        color = u_outlineColor;
    if (!bPreview && !bHighlight && !bSelect && u_colorMap.x != 0.0) {
        if (v_value > -1e30 && v_value < 1e30)
            color = texture1D(u_colormapTexture, clamp(v_texCoord, 0.0, 1.0));
        else
            color = u_nanColor;
    }
    vec3 n = normalize(v_normal);
#ifndef PLAIN_STATE
    if (u_enableLight >= 1.5) {
        vec3 l = normalize(vec3(0.3, 0.5, 0.8));
        float diffuse = abs(dot(n, l));
        vec3 nf = n.z > 0.0 ? n : -n;
        vec3 r = reflect(-l, nf);
        float specular = pow(max(r.z, 0.0), 32.0) * 0.3;
        color = (0.15 + 0.75 * diffuse) * color + vec4(specular, specular, specular, 0.0);
    } else
#endif
    if (u_enableLight >= 0.5) {
        color = 0.85 * abs(n.z) * color + 0.15 * color;
    }
    gl_FragColor = vec4(color.rgb, u_alphaValue);
}
