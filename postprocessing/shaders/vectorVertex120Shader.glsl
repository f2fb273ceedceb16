#version 120
#ifdef GL_ES
precision highp int;
precision highp float;
#endif
attribute vec3 a_position;
attribute vec3 a_normal;
attribute float a_value;
attribute vec3 a_threshold;
attribute vec3 a_vector;
attribute vec3 a_ij;

uniform mat4 u_modelMatrix;
uniform mat4 u_viewMatrix;
uniform mat4 u_projectionMatrix;
uniform vec3 u_colorMap;
uniform float u_vecPlane;
uniform float u_vecHeadScale;
uniform float u_vecBodyScale;

varying float v_value;
varying float v_texCoord;
varying vec3 v_threshold;
varying vec3 v_ij;

void main()
{
    vec3 p = vec3(0.0);
    if (u_vecPlane < 0.5)
        p = vec3(0.0);
    else if (u_vecPlane < 1.5)
        p = vec3(0.0, 0.0, 1.0);
    else if (u_vecPlane < 2.5)
        p = vec3(0.0, 1.0, 0.0);
    else if (u_vecPlane < 3.5)
        p = vec3(1.0, 0.0, 0.0);
    else
        p = normalize(a_normal);
    vec3 w = (a_vector - a_vector * p) * u_vecBodyScale;
    vec3 tip = a_position + w;
    float len = length(w);
    vec3 r = normalize(vec3(0.33333, 1.245, 7.145));
    vec3 e0 = normalize(w);
    vec3 e1 = normalize(cross(r, e0));
    vec3 e2 = normalize(cross(e1, e0));
    float h = u_vecHeadScale * len;
    vec3 point = a_position;
    if (a_ij.z < 0.5)
        point = a_position;
    else if (a_ij.z < 1.5)
        point = tip;
    else if (a_ij.z < 2.5)
        point = tip - (e0 + 0.57 * e1) * h;
    else if (a_ij.z < 3.5)
        point = tip - (e0 - 0.285 * e1 + 0.4936 * e2) * h;
    else
        point = tip - (e0 - 0.285 * e1 - 0.4936 * e2) * h;
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(point, 1.0);
    v_value = a_value;
    v_texCoord = 0.0;
    if (u_colorMap.x != 0.0)
        v_texCoord = clamp((a_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y), 0.0, 1.0);
    v_threshold = a_threshold;
    v_ij = a_ij;
}
