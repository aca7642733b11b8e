#pragma once

#include <optional>
#include <vector>

#include "plot/pixel_box.h"

/// What decluttering made of one model.
enum class DeclutterOutcome {
    Kept,           ///< drawn
    Overlapping,    ///< would overlap a model kept before it
    CrossingFrame,  ///< would reach past the frame
    NoModel,        ///< there was no model to place
};

/// Chooses the models to draw, in input order: a model is kept when its box lies wholly inside the frame and
/// stays at least `gap` pixels clear of every model kept before it, so the first of two that would collide
/// wins and no two kept boxes ever overlap. The same boxes always give the same choice. Runs in time linear
/// in the number of models for boxes of bounded size.
std::vector<DeclutterOutcome> Declutter(const std::vector<std::optional<PixelBox>>& boxes,
                                        const PixelBox& frame, double gap);
