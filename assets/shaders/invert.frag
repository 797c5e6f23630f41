// Colour inversion for puzzle pictures. Textures hold premultiplied alpha, so the inverse of a
// texel is (a - rgb, a): transparent stays transparent and half-covered edges keep their coverage.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.a - c.rgb, c.a) * v_fragmentColor;
}
