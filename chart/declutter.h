#pragma once

#include <optional>
#include <vector>

#include "plot/pixel_box.h"

/// What decluttering made of one model.
enum class DeclutterOutcome {
    Kept,           ///< drawn
    Overlapping,    ///< would touch a model kept before it, or stand too near its station
    CrossingFrame,  ///< would reach past the frame
    NoModel,        ///< there was no model to place
};

/// What a model covers: the boxes of its figures, symbols and station circle, and the lines of its wind
/// symbol.
struct ModelFootprint {
    std::vector<PixelBox> boxes;
    std::vector<PixelSegment> lines;
    PixelBox box;  ///< the whole model, every part within it (empty where no model is meant)
};

/// Whether two models' parts come within `gap` pixels of each other: a box of one near a box of the other,
/// a wind symbol's line near a box, or two lines crossing.
bool FootprintsMeet(const ModelFootprint& a, const ModelFootprint& b, double gap);

/// One model to place, in picture pixels.
struct DeclutterModel {
    double x = 0.0;  ///< the station point
    double y = 0.0;
    PixelBox box;              ///< the whole model
    ModelFootprint footprint;  ///< its parts, already moved to the station point
    int priority = 0;          ///< higher is placed first: the main elements the model shows (ShownElements)
};

/// Chooses the models to draw: the most complete reports first (higher priority; equal ones in input order),
/// each kept when its box lies wholly inside the frame, its station is at least `spacing` pixels from every
/// station kept before it (so that the kept ones spread evenly over the map rather than crowd where stations
/// are dense), and no part of it comes within `gap` pixels of a part of a kept model: no figure or symbol
/// overlaps another, no wind symbol crosses a figure, symbol or wind symbol of another. Models may interlock
/// where one's parts fit into the other's empty corners. Then a kept model gives way to two that it alone
/// keeps out, of no lesser priority, which fit together in its stead; so ranking decides what is drawn, and
/// no room is wasted on one model where two of the same rank go. The same models always give the same
/// choice; runs in time about linear in the number of models for models of bounded size.
std::vector<DeclutterOutcome> Declutter(const std::vector<std::optional<DeclutterModel>>& models,
                                        const PixelBox& frame, double gap, double spacing);
