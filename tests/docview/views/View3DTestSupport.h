#pragma once

// What the tests of the 3D views share: making a view of a model with its
// rendering context, and looking for a colour near a point of its picture.

#include "tests/platform/ogl/OglTestSupport.h"

#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace viewtest {

// A 3D view of `model` (no parent) of this size, created; a failure when it
// has no rendering context.
template <class View, class Model>
void Create3DView(std::unique_ptr<View>& view, Model& model, int width, int height) {
    view = std::make_unique<View>(model, nullptr);
    view->Attr.W = width;
    view->Attr.H = height;
    ASSERT_TRUE(view->Create());
    ASSERT_TRUE(view->HasRenderingContext());
}

// Whether `colour` shows within `radius` pixels of `at`.
inline bool ShowsNear(const QImage& image, QPoint at, std::uint32_t colour, int radius = 2,
                      int tolerance = 24) {
    return ogltest::Count(image, colour, std::max(0, at.x() - radius), std::max(0, at.y() - radius),
                          std::min(image.width(), at.x() + radius + 1),
                          std::min(image.height(), at.y() + radius + 1), tolerance) > 0;
}

} // namespace viewtest
