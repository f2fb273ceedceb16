#version 120
attribute vec3 a_position;
attribute vec3 a_normal;
attribute float a_value;
attribute vec3 a_threshold;
attribute float a_isOutline;
attribute vec3 a_vector;
attribute vec3 a_ij;

uniform mat4 u_modelMatrix;
uniform mat4 u_viewMatrix;
uniform mat4 u_projectionMatrix;
uniform mat3 u_normalMatrix;

varying float v_value;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec3 v_normal;

void main()
{
    v_value = a_value;
    v_threshold = a_threshold;
    v_isOutline = a_isOutline;
    v_normal = u_normalMatrix * a_normal;
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(a_position, 1.0);
}
