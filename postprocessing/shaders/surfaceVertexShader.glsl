#version 120
#ifdef PULL_VERTICES
#extension GL_EXT_gpu_shader4 : require
#endif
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

#ifdef PULL_VERTICES
// PULL_VERTICES (the pulled variant): triangles drawn in order with no
// position or normal array. Corner n (the vertex id) reads its vertex's
// number from u_pullCorners, that vertex's position from u_pullPositions
// and the normal of triangle n / 3 from u_pullNormals: the same floats the
// arrays would hold, with the rest of the code unchanged.
uniform usamplerBuffer u_pullCorners;
uniform samplerBuffer u_pullPositions;
uniform samplerBuffer u_pullNormals;
#endif

void main()
{
#ifdef PULL_VERTICES
    vec3 position = texelFetchBuffer(u_pullPositions, int(texelFetchBuffer(u_pullCorners, gl_VertexID).r)).xyz;
    vec3 normal = texelFetchBuffer(u_pullNormals, gl_VertexID / 3).xyz;
#else
    vec3 position = a_position;
    vec3 normal = a_normal;
#endif
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(position, 1.0);
    v_isOutline = a_isOutline;
    v_value = a_value;
    // Unclamped: the fragment stage clamps each pixel's own coordinate, so
    // that a triangle across an end of the range is not bent at a corner.
    v_texCoord = 0.0;
    if (u_colorMap.x != 0.0)
        v_texCoord = (a_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y);
    v_normal = vec3(0.0, 0.0, 1.0);
    if (u_enableLight >= 0.5)
        v_normal = u_normalMatrix * normalize(normal);
    v_threshold = a_threshold;
}
