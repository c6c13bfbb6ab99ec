#pragma once

#include "json/JSONValue.h"

#include <QString>

#include <memory>
#include <optional>

class Animation;
class TavoFlexAdContainerView;

// What every view of a rich ad offers its container: an animation that
// starts when the ad is first drawn, a tag, and what the user did with it,
// reported under that tag when the ad is clicked. Main thread only.
class TavoFlexAdViewProtocol {
public:
    virtual ~TavoFlexAdViewProtocol() = default;

    // The element's animation (a group), held by the element; null for none.
    virtual std::shared_ptr<const Animation> animation() const = 0;
    virtual void setAnimation(std::shared_ptr<const Animation> animation) = 0;
    // The name its history is reported under; no tag, no report.
    virtual std::optional<QString> uiTag() const = 0;
    virtual void setUiTag(std::optional<QString> uiTag) = 0;
    // The records of touches or page changes, or nothing while there is
    // nothing to report.
    virtual std::optional<JSONValue> userInteractionHistory() const = 0;
    // Sent once, when the container is first drawn: starts the animation.
    virtual void viewDidAppear() = 0;

    // Whether the element takes its container (setContainerView).
    virtual bool acceptsContainerView() const { return false; }
    // The container, not owned, whose first drawing is the element's time
    // base. Ignored by elements that do not accept it.
    virtual void setContainerView(TavoFlexAdContainerView*) { }
};
