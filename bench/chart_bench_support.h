#pragma once

// What the chart benchmarks share: random stations of a typical synoptic area, and the process's memory.

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chart/chart_area.h"
#include "plot/chart_observation.h"

// Europe, as far as the Canaries and the Urals' foot: a typical synoptic area.
inline constexpr ChartArea kEurope{-20, 40, 30, 66};

// Stations at random points of the area, each reporting every value, the same on every run.
inline std::vector<ChartObservation> randomStations(int count) {
    std::mt19937 random(20260331);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto code = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<ChartObservation> stations;
    stations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ChartObservation station;
        station.station = std::to_string(10000 + i);
        station.latitude = uniform(kEurope.south, kEurope.north);
        station.longitude = uniform(kEurope.west, kEurope.east);
        station.airTemperatureC = uniform(-20, 35);
        station.dewPointC = *station.airTemperatureC - uniform(0, 10);
        // A smooth pressure field with a little noise, as real isobars come from: a low over the North Sea,
        // a high over the Balkans, a gradient southward.
        const double low =
            std::exp(-(std::pow(station.longitude - 3, 2) + std::pow(station.latitude - 57, 2)) / 40);
        const double high =
            std::exp(-(std::pow(station.longitude - 22, 2) + std::pow(station.latitude - 43, 2)) / 60);
        station.seaLevelPressureHpa =
            1012 - 24 * low + 14 * high - 0.2 * (station.latitude - 48) + uniform(-0.3, 0.3);
        station.pressureChangeHpa = uniform(-5, 5);
        station.visibilityCode = code(56, 89);
        station.windDirectionDegrees = code(1, 36) * 10;
        station.windSpeedKnots = uniform(0, 60);
        station.tendency = code(0, 8);
        station.presentWeather = code(0, 99);
        station.pastWeather1 = code(0, 9);
        station.pastWeather2 = code(0, *station.pastWeather1);
        station.totalCloudOktas = code(0, 9);
        station.lowCloud = code(0, 9);
        station.middleCloud = code(0, 9);
        station.highCloud = code(0, 9);
        station.lowCloudAmount = code(0, 8);
        station.cloudBaseCode = code(0, 9);
        stations.push_back(std::move(station));
    }
    return stations;
}

// The process's resident memory (VmRSS) or its peak (VmHWM), MiB, from /proc (0 where there is none).
inline double residentMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    return 0;
}
