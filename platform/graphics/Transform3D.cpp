/*
 * Builds and converts the 4x4 matrices that layers use. The factory helpers wrap QMatrix4x4's own
 * scale, translate and rotate. The component helpers transpose between QMatrix4x4's (row, column)
 * access and the platform's index order. fromAffine and toProjectedTransform map between a 2D
 * QTransform and the x, y and w rows and columns of the matrix. decompose and compose split a
 * matrix into translation, Euler angles, scale and perspective row, and rebuild it in the same
 * order, Rz * Ry * Rx.
 */
#include "Transform3D.h"

#include <QtMath>

#include <cmath>

QMatrix4x4 Transform3D::scale(double sx, double sy, double sz)
{
    QMatrix4x4 m;
    m.scale(float(sx), float(sy), float(sz));
    return m;
}

QMatrix4x4 Transform3D::translation(double tx, double ty, double tz)
{
    QMatrix4x4 m;
    m.translate(float(tx), float(ty), float(tz));
    return m;
}

QMatrix4x4 Transform3D::rotation(double radians, double x, double y, double z)
{
    QMatrix4x4 m;
    // A zero axis has no direction, so the identity is returned rather than handing that axis to
    // rotate.
    if (x == 0 && y == 0 && z == 0)
        return m;
    // QMatrix4x4::rotate takes degrees, hence the conversion from radians.
    m.rotate(float(qRadiansToDegrees(radians)), float(x), float(y), float(z));
    return m;
}

QMatrix4x4 Transform3D::fromPlatformComponents(const std::array<double, 16>& m)
{
    QMatrix4x4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result(row, column) = float(m[column * 4 + row]);
    return result;
}

std::array<double, 16> Transform3D::toPlatformComponents(const QMatrix4x4& matrix)
{
    std::array<double, 16> m{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[column * 4 + row] = matrix(row, column);
    return m;
}

QMatrix4x4 Transform3D::fromAffine(const QTransform& affine)
{
    QMatrix4x4 m;
    // QTransform uses row vectors (x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy), so each
    // coefficient is transposed into place. The z row, the z column and the w row stay as in the
    // identity.
    m(0, 0) = float(affine.m11());
    m(1, 0) = float(affine.m12());
    m(0, 1) = float(affine.m21());
    m(1, 1) = float(affine.m22());
    m(0, 3) = float(affine.dx());
    m(1, 3) = float(affine.dy());
    return m;
}

QTransform Transform3D::toProjectedTransform(const QMatrix4x4& m)
{
    // This keeps rows and columns 0, 1 and 3, transposed back into QTransform's order. Column 3 of
    // row 3 becomes the perspective terms m13 and m23. Row and column 2 (z) are dropped, which
    // treats each point as lying at z = 0.
    return QTransform(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3),
                      m(3, 3));
}

Transform3D::Components Transform3D::decompose(const QMatrix4x4& m)
{
    Components c;
    c.translation = QVector3D(m(0, 3), m(1, 3), m(2, 3));
    c.perspectiveRow = m.row(3);
    QVector3D columns[3];
    for (int i = 0; i < 3; ++i) {
        columns[i] = QVector3D(m(0, i), m(1, i), m(2, i));
        // Each axis's scale is the length of its basis column, which is always non-negative before
        // the mirror test below.
        c.scale[i] = columns[i].length();
    }
    // A mirror shows as a negative x scale.
    if (QVector3D::dotProduct(QVector3D::crossProduct(columns[0], columns[1]), columns[2]) < 0)
        c.scale[0] = -c.scale[0];
    for (int i = 0; i < 3; ++i) {
        // The scales already found are kept, and the rotation stays zero.
        if (c.scale[i] == 0)
            return c; // No rotation can be recovered from a flattened axis.
        columns[i] /= c.scale[i];
    }
    // R = Rz * Ry * Rx; columns[i][j] is R(j, i).
    const float r20 = columns[0].z();
    // For Rz * Ry * Rx, R(2, 0) = -sin(y). Near ±1, cos(y) is about 0, so x and z cannot be told
    // apart. In that case x is fixed at 0 and z is read from column 1 instead. For example, r20 =
    // -1 gives y = +90°.
    if (std::abs(r20) < 0.99999f) {
        c.rotation = QVector3D(std::atan2(columns[1].z(), columns[2].z()), std::asin(-r20),
                               std::atan2(columns[0].y(), columns[0].x()));
    } else {
        c.rotation = QVector3D(0, r20 < 0 ? float(M_PI_2) : float(-M_PI_2),
                               std::atan2(-columns[1].x(), columns[1].y()));
    }
    return c;
}

QMatrix4x4 Transform3D::compose(const Components& c)
{
    QMatrix4x4 m;
    // Each call post-multiplies, so a point is scaled first, then turned about x, y and z, then
    // translated, which matches what decompose reads back.
    m.translate(c.translation);
    m.rotate(qRadiansToDegrees(c.rotation.z()), 0, 0, 1);
    m.rotate(qRadiansToDegrees(c.rotation.y()), 0, 1, 0);
    m.rotate(qRadiansToDegrees(c.rotation.x()), 1, 0, 0);
    m.scale(c.scale);
    // The calls above leave the bottom row at 0 0 0 1, so setting it last restores the perspective
    // without disturbing the rest.
    m.setRow(3, c.perspectiveRow);
    return m;
}
