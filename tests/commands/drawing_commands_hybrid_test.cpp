// Hybrid mode: every figure the drawing commands burn is also added to the drawing, and the
// drawing's DXF export, read back by ezdxf, holds the figures as they were given.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "commands/drawing_commands.h"
#include "frame/life_cycle.h"
#include "image/pen_width.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/editor/script_session.h"
#include "tests/commands/edit_fixture.h"

namespace commands_drawing_commands_hybrid_test {

namespace {

using jovhost::ScopedAnswers;

// Runs the drawing commands on scripted answers with hybrid mode on, then checks the vector
// entities they leave in the database. One test issues all the commands on the same drawing and
// calls ReadBack once at the end. ReadBack saves the database as DXF, lets a small Python script
// print one line per entity, and returns that text for a single comparison. Failures come back as
// text too, so they show up as a mismatch there.
class HybridDrawingTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be tested again here.
    if (IsSkipped()) return;
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) {
      GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    HostVersion = 0;
    LastPenWidth = 0;
    // One pixel per drawing unit, so the typed pen of 2 is 2 pixels wide.
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
    CurrentImageRecord->hybridMode = 1;
  }
  void TearDown() override {
    if (!IsSkipped()) CurrentImageRecord->hybridMode = 0;
    EditCommandTest::TearDown();
  }

  // The vector entities of the drawing as ezdxf reads them from its DXF export.
  std::string ReadBack() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/hybridXXXXXX";
    if (mkdtemp(folder) == nullptr) return "no folder";
    const std::string path = std::string(folder) + "/hybrid.dxf";
    std::string error;
    if (!SaveDrawingFile(*database(), path, error)) return error;
    const std::string script = std::string(folder) + "/read.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts. Both polyline types print under one name, and angles are reduced
    // modulo 360, so 360 reads as 0.
    std::ofstream(script)
        << "import ezdxf, math, sys\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "f = lambda *v: ' '.join('%.3f' % x for x in v)\n"
           "for e in doc.modelspace():\n"
           "    t = e.dxftype()\n"
           "    if t == 'LINE': print('LINE', f(e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))\n"
           "    elif t == 'ARC': print('ARC', f(e.dxf.center.x, e.dxf.center.y, e.dxf.radius,\n"
           "                                   e.dxf.start_angle % 360, e.dxf.end_angle % 360))\n"
           "    elif t == 'CIRCLE': print('CIRCLE', f(e.dxf.center.x, e.dxf.center.y, e.dxf.radius))\n"
           "    elif t == 'POLYLINE':\n"
           "        print('POLYLINE', ' '.join(f(v.dxf.location.x, v.dxf.location.y) for v in e.vertices))\n"
           "    elif t == 'LWPOLYLINE': print('POLYLINE', ' '.join(f(x, y) for x, y in e.get_points('xy')))\n";
    const std::string out = std::string(folder) + "/out.txt";
    const int status = std::system(("/usr/bin/python3 " + script + " " + path + " > " + out).c_str());
    std::stringstream read;
    read << std::ifstream(out).rdbuf();
    std::remove(out.c_str());
    std::remove(script.c_str());
    std::remove(path.c_str());
    // rmdir removes only an empty folder, hence the three files go first.
    rmdir(folder);
    return status == 0 ? read.str() : "ezdxf failed";
  }
};

TEST_F(HybridDrawingTest, TheExportHoldsEveryFigure) {
  {
    // Three points give two joined segments; the empty answer ends the command.
    ScopedAnswers answers({L"2", L"80,20", L"120,30", L"140,60", L""});
    EXPECT_EQ(CmdJLINE(), 1) << transcript.take();
  }
  {
    ScopedAnswers answers({L"2", L"60,140", L"70,150", L"", });
    EXPECT_EQ(CmdJLINE2(), 1) << transcript.take();
  }
  {
    // Through (160, 75), (130, 105) and (100, 75): the upper half of the circle at (130, 75).
    ScopedAnswers answers({L"2", L"160,75", L"130,105", L"100,75"});
    EXPECT_EQ(CmdJARC(), 1) << transcript.take();
  }
  {
    // The second point sets the radius: from (40, 50) to (50, 50) is 10.
    ScopedAnswers answers({L"2", L"40,50", L"50,50"});
    EXPECT_EQ(CmdJCIRCLE(), 1) << transcript.take();
  }
  {
    ScopedAnswers answers({L"2", L"90,70", L"170,110"});
    EXPECT_EQ(CmdJRECTANGLE(), 1) << transcript.take();
  }
  {
    // The base line from (100, 20) to (160, 20), the width reaching y = 35.
    ScopedAnswers answers({L"2", L"100,20", L"160,20", L"150,35"});
    EXPECT_EQ(CmdJROTRECTANGLE(), 1) << transcript.take();
  }
  // The text must match in order as well as in content. Closed outlines repeat their first corner,
  // giving five vertices. The last rectangle takes only the distance 35 - 20 = 15 from its third
  // point, whose x of 150 appears nowhere.
  EXPECT_EQ(ReadBack(),
            "LINE 80.000 20.000 120.000 30.000\n"
            "LINE 120.000 30.000 140.000 60.000\n"
            "LINE 60.000 140.000 70.000 150.000\n"
            "ARC 130.000 75.000 30.000 0.000 180.000\n"
            "CIRCLE 40.000 50.000 10.000\n"
            "POLYLINE 90.000 70.000 90.000 110.000 170.000 110.000 170.000 70.000 90.000 70.000\n"
            "POLYLINE 100.000 20.000 160.000 20.000 160.000 35.000 100.000 35.000 100.000 20.000\n");
}

}  // namespace

}  // namespace commands_drawing_commands_hybrid_test
