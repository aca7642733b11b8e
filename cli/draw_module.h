#pragma once

// The drawing commands, plot, chart and meteogram, need Qt, PROJ and shapelib; loading those costs every run
// of the tool tens of milliseconds. They live in a module of their own that vantrel-cli loads only for them,
// so that the text commands (decode, parse, explain) start as fast as any small program.

#include <iosfwd>

/// The module's entry point: runs `vantrel-cli plot ...`, `chart ...` or `meteogram ...` (`argv` as main()
/// has it, the command in argv[1]) on the standard streams, with the GUI application object that text needs,
/// and returns the exit code.
extern "C" int VantrelCliDrawMain(int argc, char** argv);

/// The name the entry point is looked up by.
inline constexpr char kDrawEntryPoint[] = "VantrelCliDrawMain";

/// Loads the module and runs the command in it. The module is beside the tool (the build tree), or else in
/// the folder it is installed in, found relative to the tool's own folder. When it cannot be loaded, says so
/// on `err` ("vantrel-cli: cannot load the drawing commands: REASON") and returns exit code 1.
int RunDrawModule(int argc, char** argv, std::ostream& err);
