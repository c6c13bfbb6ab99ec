#pragma once

#include "AnimationValue.h"
#include "LayerState.h"

#include <QString>

// A key path that animations may name ("position", "transform.scale.x", ...)
// and how to read and write it on a LayerState. Paths into the transform
// (scale, rotation, translation) replace one part of the decomposed
// transform and leave the others as they are.
class LayerKeyPath {
public:
    using Reader = AnimationValue (*)(const LayerState&);
    using Writer = void (*)(LayerState&, const AnimationValue&);

    // The key path named path, or nullptr when layers have no such property
    // (an animation of it then shows nothing).
    static const LayerKeyPath* find(const QString& path);

    const QString& path() const { return m_path; }
    // The value of the property in state.
    AnimationValue read(const LayerState& state) const { return m_reader(state); }
    // Sets the property; a value of a kind the property cannot take is ignored.
    void write(LayerState& state, const AnimationValue& value) const { m_writer(state, value); }

    LayerKeyPath(QString path, Reader reader, Writer writer);

private:
    QString m_path;
    Reader m_reader;
    Writer m_writer;
};
