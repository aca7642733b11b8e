// The workbench driven as a user drives it, on the offscreen platform, over real bulletins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include "app/map_widget.h"
#include "app/observation_set.h"
#include "app/report_table_model.h"
#include "app/station_panel.h"
#include "app/time_bar.h"
#include "app/workbench_window.h"
#include "platform/application.h"

namespace {

TApplication& testApplication() {
    static TApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "workbench_tests";
        static char* argv[] = {name, nullptr};
        return new TApplication(argc, argv);
    }();
    return *application;
}

TEST(ObservationSetTest, ReadsWx00) {
    testApplication();
    ObservationSet set;
    set.Load({"tests/data/WX.00"});
    EXPECT_EQ(set.Size(), 68u);
}

}  // namespace
