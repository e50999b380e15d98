// The unit tests' own plug-in (test_plugin.cxx): neutral records that a test may change for its length, and
// puts back.
#pragma once

#include "dialog/filter_dialog.h"
#include "ground/filter_definition.h"
#include "run/filter_render.h"

namespace qf::test {

PluginConfiguration& MutableTestPlugin();
DialogDefinition& MutableTestDialog();
FilterRender& MutableTestRender();

}  // namespace qf::test
