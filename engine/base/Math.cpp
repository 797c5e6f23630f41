/*
 * Builds, multiplies, applies and inverts 4x4 float matrices stored column by column, so m[12] to
 * m[14] hold the translation. The builders start from the identity that the default constructor
 * makes and overwrite just the cells they need. Vectors are columns on the right: in A * B, B acts
 * on a point first. Points take the translation, directions skip it, and neither is divided by w.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

const Mat4 Mat4::kIdentity;

Mat4::Mat4() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

Mat4::Mat4(const float* columnMajor) {
    std::memcpy(m, columnMajor, sizeof(m));
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float sx, float sy, float sz) {
    Mat4 r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

Mat4 Mat4::rotationZ(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    // For a quarter turn c is about 0 and s is 1, so the point (1, 0) goes to (m[0], m[1]), which
    // is (0, 1).
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    // Maps the box to -1..1 on each axis: with left 0 and right 800, m[0] is 0.0025 and m[12] is
    // -1, so x = 800 gives 1. The z scale is negative, so z = -zNear lands on -1 and z = -zFar on
    // 1. The two limits of an axis must differ, since their difference is the divisor.
    r.m[0] = 2.f / (right - left);
    r.m[5] = 2.f / (top - bottom);
    r.m[10] = -2.f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            // Row of this matrix times column of o. For translation(10, 0) * scaling(2, 2), x = 3
            // is doubled to 6 and then moved to 16.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

// The product is built in a separate matrix before it is assigned, so o may be this same matrix.
Mat4& Mat4::operator*=(const Mat4& o) {
    *this = *this * o;
    return *this;
}

// By value: 0 and -0 are equal, a NaN equals nothing.
bool Mat4::operator==(const Mat4& o) const {
    return std::equal(m, m + 16, o.m);
}

Vec2 Mat4::transformPoint(const Vec2& p) const {
    float out[3];
    transformPoint(p.x, p.y, 0.f, out);
    return {out[0], out[1]};
}

void Mat4::transformPoint(float x, float y, float z, float* out3) const {
    float ox = m[0] * x + m[4] * y + m[8] * z + m[12];
    float oy = m[1] * x + m[5] * y + m[9] * z + m[13];
    float oz = m[2] * x + m[6] * y + m[10] * z + m[14];
    out3[0] = ox;
    out3[1] = oy;
    out3[2] = oz;
}

Vec2 Mat4::transformVector(const Vec2& v) const {
    return {m[0] * v.x + m[4] * v.y, m[1] * v.x + m[5] * v.y};
}

bool Mat4::inverse(Mat4* out) const {
    // Cofactor expansion (the classic gluInvertMatrix layout).
    const float* a = m;
    // Collects the adjugate, in the same column-major layout; dividing it by the determinant gives
    // the inverse.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four cofactors from above to expand the determinant along the first column. For
    // scaling(2, 4), inv[0] is 4 and det is 8, so the final m[0] is 4 / 8 = 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The test is for exact zero, so a nearly singular matrix still passes. *out is written only
    // after this point, and from a local array, so out may also point at this matrix.
    if (det == 0.f || !std::isfinite(det)) return false;
    float invDet = 1.f / det;
    for (float& v : inv) v *= invDet;
    *out = Mat4(inv);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 r;
    // The result can be ignored: on failure r keeps the identity it was constructed with.
    inverse(&r);
    return r;
}

}  // namespace engine
