#pragma once

#include <QMatrix4x4>
#include <QTransform>
#include <QVector3D>

#include <array>

// Helpers for the 4x4 matrices that layers are transformed by. Matrices are
// QMatrix4x4 (column vectors). The platform writes the same transform as its
// transpose (row vectors, translation in m41 m42 m43, perspective in m34);
// the component helpers convert from and to that order.
class Transform3D {
public:
    // Rotation angles in radians; positive angles about z turn clockwise on
    // screen (y grows downwards).
    static QMatrix4x4 identity() { return {}; }
    static QMatrix4x4 scale(double sx, double sy, double sz = 1);
    static QMatrix4x4 translation(double tx, double ty, double tz = 0);
    static QMatrix4x4 rotation(double radians, double x, double y, double z);

    // From the platform's 16 components m11, m12, ..., m44.
    static QMatrix4x4 fromPlatformComponents(const std::array<double, 16>& m);
    static std::array<double, 16> toPlatformComponents(const QMatrix4x4& matrix);
    // An affine transform (m11 m12 m21 m22 dx dy) as a matrix acting on x and y.
    static QMatrix4x4 fromAffine(const QTransform& affine);
    // The 2D projection drawn on screen: z is dropped, perspective is kept.
    static QTransform toProjectedTransform(const QMatrix4x4& matrix);

    // The matrix split into translation, Euler rotation (radians, applied x
    // then y then z) and scale. Shear is folded into the rotation and the
    // perspective row is kept as it is, so compose(decompose(m)) reproduces
    // any matrix built from translations, rotations, scales and a perspective.
    struct Components {
        QVector3D translation;
        QVector3D rotation;
        QVector3D scale{1, 1, 1};
        QVector4D perspectiveRow{0, 0, 0, 1};
    };
    static Components decompose(const QMatrix4x4& matrix);
    static QMatrix4x4 compose(const Components& components);
};
