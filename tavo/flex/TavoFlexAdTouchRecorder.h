#pragma once

#include "json/JSONValue.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class TavoFlexAdContainerView;
class TouchSet;
class View;

// The touch records of one element of a rich ad: a start record when a
// touch begins on it and an end record when it ends, the point in the
// element's coordinates, the time since the container was first drawn (0
// without a container). Records are never dropped. Main thread only.
class TavoFlexAdTouchRecorder {
public:
    TavoFlexAdContainerView* containerView() const;
    void setContainerView(TavoFlexAdContainerView* container);

    // Records any one touch of touches, in element's coordinates.
    void record(const TouchSet& touches, bool isTouchEnd, const View& element);
    // {"touches": [records]}, or nothing while no touch has been recorded.
    std::optional<JSONValue> history() const;
    const std::optional<QStringList>& storedTouches() const { return m_storedTouches; }

private:
    QPointer<TavoFlexAdContainerView> m_containerView;
    std::optional<QStringList> m_storedTouches;
};
