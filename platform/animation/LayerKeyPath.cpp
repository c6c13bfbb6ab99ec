/*
 * Maps key path strings to a reader and a writer for one field or part of a LayerState, so
 * animations can get and set properties by name. Transform sub-paths decompose the matrix with
 * Transform3D, change one part and recompose the whole matrix. The table is built once, on the
 * first find, and indexed by path. Writers ignore values of the wrong kind and leave the state
 * unchanged.
 */
#include "LayerKeyPath.h"

#include "platform/graphics/Transform3D.h"

#include <QHash>

#include <vector>

namespace {
using Components = Transform3D::Components;

// Reads or replaces part of the decomposed transform.
template <typename Change>
void changeTransform(LayerState& state, Change change)
{
    // Every part not changed comes back from the decomposition, so writing one scale axis also
    // rebuilds translation and rotation from their decomposed values.
    Components parts = Transform3D::decompose(state.transform);
    change(parts);
    state.transform = Transform3D::compose(parts);
}

template <typename Field>
void writeFloat(const AnimationValue& value, Field&& apply)
{
    // A value that is not a number leaves the field as it was.
    if (auto number = value.toFloat())
        apply(*number);
}

// One axis (0, 1, 2) of a transform part, read and written as a number.
template <QVector3D Components::*Part, int Axis>
LayerKeyPath transformAxis(const char* path)
{
    // Part and Axis are fixed at compile time, so each instantiation builds one path's reader and
    // writer. The reader widens the float component to double, and the writer narrows the number
    // back to float.
    return {QString::fromLatin1(path),
            [](const LayerState& s) {
                return AnimationValue(double((Transform3D::decompose(s.transform).*Part)[Axis]));
            },
            [](LayerState& s, const AnimationValue& v) {
                writeFloat(v, [&](double n) {
                    changeTransform(s, [&](Components& c) { (c.*Part)[Axis] = float(n); });
                });
            }};
}

std::vector<LayerKeyPath> makeTable()
{
    std::vector<LayerKeyPath> table;
    // Builds each entry in place from a path and two lambdas that convert to Reader and Writer.
    auto add = [&](const char* path, LayerKeyPath::Reader reader, LayerKeyPath::Writer writer) {
        table.emplace_back(QString::fromLatin1(path), reader, writer);
    };

    add("transform", [](const LayerState& s) { return AnimationValue(s.transform); },
        [](LayerState& s, const AnimationValue& v) {
            // Accepts a 4x4 matrix or an affine transform, which toTransform3D widens; any other
            // kind is ignored.
            if (auto matrix = v.toTransform3D())
                s.transform = *matrix;
        });
    add("transform.scale",
        [](const LayerState& s) {
            const QVector3D scale = Transform3D::decompose(s.transform).scale;
            // Reads the mean of the three scales, so 1, 2 and 3 read as 2. Writing sets all three
            // to the number, so writing back what was read makes unequal scales equal.
            return AnimationValue((scale.x() + scale.y() + scale.z()) / 3.0);
        },
        [](LayerState& s, const AnimationValue& v) {
            writeFloat(v, [&](double n) {
                changeTransform(s, [&](Components& c) { c.scale = QVector3D(n, n, n); });
            });
        });
    table.push_back(transformAxis<&Components::scale, 0>("transform.scale.x"));
    table.push_back(transformAxis<&Components::scale, 1>("transform.scale.y"));
    table.push_back(transformAxis<&Components::scale, 2>("transform.scale.z"));
    // Plain rotation is axis 2, the same component as transform.rotation.z.
    table.push_back(transformAxis<&Components::rotation, 2>("transform.rotation"));
    table.push_back(transformAxis<&Components::rotation, 0>("transform.rotation.x"));
    table.push_back(transformAxis<&Components::rotation, 1>("transform.rotation.y"));
    table.push_back(transformAxis<&Components::rotation, 2>("transform.rotation.z"));
    add("transform.translation",
        [](const LayerState& s) {
            const QVector3D t = Transform3D::decompose(s.transform).translation;
            // Read as a size holding x and y; z is left out.
            return AnimationValue(QSizeF(t.x(), t.y()));
        },
        [](LayerState& s, const AnimationValue& v) {
            // Accepts a point or a size. A size's width and height become x and y, and z stays as
            // it was.
            std::optional<QPointF> offset = v.toPoint();
            if (auto size = v.toSize())
                offset = QPointF(size->width(), size->height());
            if (offset) {
                changeTransform(s, [&](Components& c) {
                    c.translation.setX(offset->x());
                    c.translation.setY(offset->y());
                });
            }
        });
    // One axis each, z included, unlike the two-axis transform.translation path.
    table.push_back(transformAxis<&Components::translation, 0>("transform.translation.x"));
    table.push_back(transformAxis<&Components::translation, 1>("transform.translation.y"));
    table.push_back(transformAxis<&Components::translation, 2>("transform.translation.z"));

    // Plain number fields: the value is stored as given, with no range limit here.
    add("opacity", [](const LayerState& s) { return AnimationValue(s.opacity); },
        [](LayerState& s, const AnimationValue& v) { writeFloat(v, [&](double n) { s.opacity = n; }); });
    add("zPosition", [](const LayerState& s) { return AnimationValue(s.zPosition); },
        [](LayerState& s, const AnimationValue& v) { writeFloat(v, [&](double n) { s.zPosition = n; }); });
    add("cornerRadius", [](const LayerState& s) { return AnimationValue(s.cornerRadius); },
        [](LayerState& s, const AnimationValue& v) {
            writeFloat(v, [&](double n) { s.cornerRadius = n; });
        });

    add("position", [](const LayerState& s) { return AnimationValue(s.position); },
        [](LayerState& s, const AnimationValue& v) {
            // Only a point is taken; a size is ignored.
            if (auto p = v.toPoint())
                s.position = *p;
        });
    // position.x and position.y read and write one coordinate as a number, keeping the other.
    add("position.x", [](const LayerState& s) { return AnimationValue(s.position.x()); },
        [](LayerState& s, const AnimationValue& v) { writeFloat(v, [&](double n) { s.position.setX(n); }); });
    add("position.y", [](const LayerState& s) { return AnimationValue(s.position.y()); },
        [](LayerState& s, const AnimationValue& v) { writeFloat(v, [&](double n) { s.position.setY(n); }); });
    add("anchorPoint", [](const LayerState& s) { return AnimationValue(s.anchorPoint); },
        [](LayerState& s, const AnimationValue& v) {
            if (auto p = v.toPoint())
                s.anchorPoint = *p;
        });
    add("anchorPoint.x", [](const LayerState& s) { return AnimationValue(s.anchorPoint.x()); },
        [](LayerState& s, const AnimationValue& v) {
            // Changes one coordinate of the anchor point and keeps the other.
            writeFloat(v, [&](double n) { s.anchorPoint.setX(n); });
        });
    add("anchorPoint.y", [](const LayerState& s) { return AnimationValue(s.anchorPoint.y()); },
        [](LayerState& s, const AnimationValue& v) {
            writeFloat(v, [&](double n) { s.anchorPoint.setY(n); });
        });

    add("bounds", [](const LayerState& s) { return AnimationValue(s.bounds); },
        [](LayerState& s, const AnimationValue& v) {
            if (auto r = v.toRect())
                s.bounds = *r;
        });
    // moveTopLeft keeps the size, so only the origin changes.
    add("bounds.origin", [](const LayerState& s) { return AnimationValue(s.bounds.topLeft()); },
        [](LayerState& s, const AnimationValue& v) {
            if (auto p = v.toPoint())
                s.bounds.moveTopLeft(*p);
        });
    add("bounds.origin.x", [](const LayerState& s) { return AnimationValue(s.bounds.x()); },
        [](LayerState& s, const AnimationValue& v) {
            // moveLeft shifts the rect and keeps its width.
            writeFloat(v, [&](double n) { s.bounds.moveLeft(n); });
        });
    add("bounds.origin.y", [](const LayerState& s) { return AnimationValue(s.bounds.y()); },
        [](LayerState& s, const AnimationValue& v) {
            writeFloat(v, [&](double n) { s.bounds.moveTop(n); });
        });
    add("bounds.size", [](const LayerState& s) { return AnimationValue(s.bounds.size()); },
        [](LayerState& s, const AnimationValue& v) {
            // setSize keeps the top-left corner.
            if (auto size = v.toSize())
                s.bounds.setSize(*size);
        });
    add("bounds.size.width", [](const LayerState& s) { return AnimationValue(s.bounds.width()); },
        [](LayerState& s, const AnimationValue& v) {
            // setWidth keeps the left edge and moves the right one.
            writeFloat(v, [&](double n) { s.bounds.setWidth(n); });
        });
    add("bounds.size.height", [](const LayerState& s) { return AnimationValue(s.bounds.height()); },
        [](LayerState& s, const AnimationValue& v) {
            writeFloat(v, [&](double n) { s.bounds.setHeight(n); });
        });
    return table;
}
} // namespace

LayerKeyPath::LayerKeyPath(QString path, Reader reader, Writer writer)
    : m_path(std::move(path))
    , m_reader(reader)
    , m_writer(writer)
{
}

const LayerKeyPath* LayerKeyPath::find(const QString& path)
{
    // Function-local statics build the table once, on the first call. Its entries never move
    // afterwards, so the index's pointers into it stay valid for the whole program.
    static const std::vector<LayerKeyPath> table = makeTable();
    static const QHash<QString, const LayerKeyPath*> index = [] {
        QHash<QString, const LayerKeyPath*> byPath;
        for (const LayerKeyPath& keyPath : table)
            byPath.insert(keyPath.path(), &keyPath);
        return byPath;
    }();
    // An unknown path gives null.
    return index.value(path, nullptr);
}
