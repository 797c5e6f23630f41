// Box-weighted blur of the sprite texture for popup backgrounds.
// resolution: texture size in pixels; blurRadius: reach in pixels (0 = no blur);
// sampleNum: taps per side of the centre on each axis (clamped to 16).
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int MAX_TAPS = 16;

vec4 blur(vec2 p) {
    float n = floor(clamp(sampleNum, 0.0, float(MAX_TAPS)));
    if (blurRadius <= 0.0 || n < 1.0) {
        return texture2D(u_texture, p);
    }
    vec2 unit = 1.0 / max(resolution, vec2(1.0));
    float stepLen = blurRadius / n;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -MAX_TAPS; i <= MAX_TAPS; ++i) {
        float fx = float(i);
        if (abs(fx) > n) continue;
        for (int j = -MAX_TAPS; j <= MAX_TAPS; ++j) {
            float fy = float(j);
            if (abs(fy) > n) continue;
            // Tent weights: near taps count more, the edge of the reach fades out.
            float w = (n + 1.0 - abs(fx)) * (n + 1.0 - abs(fy));
            sum += texture2D(u_texture, p + vec2(fx, fy) * stepLen * unit) * w;
            total += w;
        }
    }
    return sum / total;
}

void main() {
    gl_FragColor = blur(v_texCoord) * v_fragmentColor;
}
