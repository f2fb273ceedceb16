#version 120
#ifdef GL_ES
precision highp int;
precision highp float;
#endif
attribute vec3 a_position;
attribute vec3 a_normal;
attribute float a_value;
attribute vec3 a_threshold;
attribute float a_isOutline;

uniform mat4 u_modelMatrix;
uniform mat4 u_viewMatrix;
uniform mat4 u_projectionMatrix;
uniform mat3 u_normalMatrix;
uniform vec3 u_colorMap;
uniform float u_enableLight;

varying float v_value;
varying float v_texCoord;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec3 v_normal;

void main()
{
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(a_position, 1.0);
    v_isOutline = a_isOutline;
    v_value = a_value;
    // Unclamped: the fragment stage clamps each pixel's own coordinate, so
    // that a triangle across an end of the range is not bent at a corner.
    v_texCoord = 0.0;
    if (u_colorMap.x != 0.0)
        v_texCoord = (a_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y);
    v_normal = vec3(0.0, 0.0, 1.0);
    if (u_enableLight >= 0.5)
        v_normal = u_normalMatrix * normalize(a_normal);
    v_threshold = a_threshold;
}
