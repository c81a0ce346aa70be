// XML readers over literal text for the configuration tests: the shared helpers of the test tree.
#pragma once

#include "tests/support/XmlTestSupport.h"
