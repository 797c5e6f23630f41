#pragma once

#include "engine/base/Types.h"

namespace engine {

// A 4x4 float matrix stored column-major (m[col * 4 + row]), the layout GL takes as is.
struct Mat4 {
    float m[16];

    Mat4();  // identity
    explicit Mat4(const float* columnMajor);

    static const Mat4 kIdentity;

    static Mat4 translation(float x, float y, float z = 0.f);
    static Mat4 scaling(float sx, float sy, float sz = 1.f);
    // Counter-clockwise about the z axis, in radians (the usual maths sense).
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    Mat4 operator*(const Mat4& o) const;
    Mat4& operator*=(const Mat4& o);
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    float at(int row, int col) const { return m[col * 4 + row]; }

    // A point (z = 0, w = 1).
    Vec2 transformPoint(const Vec2& p) const;
    // x, y, z in and out (w = 1).
    void transformPoint(float x, float y, float z, float* out3) const;
    // A direction (w = 0): no translation.
    Vec2 transformVector(const Vec2& v) const;

    // False (and *out untouched) when the matrix is singular.
    bool inverse(Mat4* out) const;
    Mat4 getInversed() const;  // identity when singular
};

}  // namespace engine
