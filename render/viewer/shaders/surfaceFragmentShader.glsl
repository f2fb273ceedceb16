#version 120
uniform vec4 u_constColor;
uniform float u_alphaValue;
uniform float u_enableLight;
uniform vec3 u_colorMap;
uniform mat3 u_thresholdMatrix;
uniform float u_selected;
uniform float u_highlighted;
uniform float u_isPreview;
uniform float u_highlightOutlineOnly;
uniform float u_useOutlineColor;
uniform vec4 u_selectColor;
uniform vec4 u_highlightColor;
uniform vec4 u_previewColor;
uniform vec4 u_outlineColor;
uniform vec4 u_nanColor;
uniform sampler1D u_colormapTexture;

varying float v_value;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec3 v_normal;

void main()
{
    for (int i = 0; i < 3; ++i) {
        vec3 c = u_thresholdMatrix[i];
        if (c.x != 0.0 && (v_threshold[i] < c.y || v_threshold[i] > c.z))
            discard;
    }
    bool bOutline = v_isOutline > 0.5;
    bool bMarks = u_highlightOutlineOnly < 0.5 || bOutline;
    vec4 color = u_constColor;
    if (u_isPreview > 0.5 && bMarks)
        color = u_previewColor;
    else if (u_highlighted > 0.5 && bMarks)
        color = u_highlightColor;
    else if (u_selected > 0.5 && bMarks)
        color = u_selectColor;
    else if (bOutline && u_useOutlineColor > 0.5)
        color = u_outlineColor;
    else if (u_colorMap.x != 0.0) {
        if (!(v_value > -1e30 && v_value < 1e30))
            color = u_nanColor;
        else {
            float t = clamp((v_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y), 0.0, 1.0);
            color = vec4(texture1D(u_colormapTexture, t).rgb, 1.0);
        }
    }
    vec3 rgb = color.rgb;
    if (u_enableLight > 0.5) {
        vec3 n = normalize(v_normal);
        if (u_enableLight < 1.5) {
            rgb = 0.85 * abs(n.z) * rgb + 0.15 * rgb;
        } else {
            vec3 l = normalize(vec3(0.3, 0.3, 1.0));
            float d = max(dot(n, l), 0.0);
            vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
            float s = pow(max(dot(n, h), 0.0), 32.0);
            rgb = 0.15 * rgb + 0.75 * d * rgb + vec3(0.3 * s);
        }
    }
    gl_FragColor = vec4(rgb, u_alphaValue);
}
