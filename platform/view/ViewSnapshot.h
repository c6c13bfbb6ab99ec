#pragma once

#include <QImage>

class View;

// Renders a view and its subtree through a QGraphicsScene, so that graphics
// effects and embedded widgets (proxy widgets) show as they do on screen.
//
// The view is lent to a private scene for the duration of the render: taken
// from its parent item and scene, drawn at the origin without its own
// position, transform, opacity and graphics effect, then put back exactly
// where it was (parent, scene, stacking among its siblings, keyboard focus
// and mouse grab inside the subtree). Nothing of it shows outside the call,
// which must not come from inside a paint of the view's scene.
class ViewSnapshot {
public:
    // An image of view's bounds at scale pixels per point, transparent where
    // nothing draws; a null image for an empty size or a scale not above 0.
    static QImage render(View& view, double scale);

    // True while a render has lent a view out: the item changes Qt reports
    // meanwhile (a lost mouse grab) are not the user's doing.
    static bool isRendering() { return s_depth > 0; }

private:
    static inline int s_depth = 0;
};
