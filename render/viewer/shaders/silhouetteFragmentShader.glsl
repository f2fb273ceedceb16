#version 120
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D u_maskTexture;
uniform vec2 u_texelSize;
uniform float u_thickness;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;
varying vec2 v_texCoord;

// A ring just outside the covered pixels of the mask: red is selected
// coverage, green highlighted coverage. The radius is at most 6 pixels.
void main()
{
    vec4 centre = texture2D(u_maskTexture, v_texCoord);
    if (centre.r > 0.5 || centre.g > 0.5)
        discard;
    float fMaxRed = 0.0;
    float fMaxGreen = 0.0;
    float fLimit = u_thickness * u_thickness;
    for (int x = -6; x <= 6; ++x) {
        for (int y = -6; y <= 6; ++y) {
            if (x == 0 && y == 0)
                continue;
            if (float(x * x + y * y) > fLimit)
                continue;
            vec4 m = texture2D(u_maskTexture, v_texCoord + vec2(float(x), float(y)) * u_texelSize);
            fMaxRed = max(fMaxRed, m.r);
            fMaxGreen = max(fMaxGreen, m.g);
        }
    }
    if (fMaxRed < 0.5 && fMaxGreen < 0.5)
        discard;
    vec4 color = fMaxGreen > 0.5 ? u_highlightColor : u_selectColor;
    gl_FragColor = vec4(color.rgb, 1.0);
}
