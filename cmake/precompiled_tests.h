#pragma once

// The test code's precompiled header: the program's, built without the optimiser as the tests
// are, plus the test framework every test file includes. Qt's test library stays out: it reads
// defines that name each test target's own folders, which one shared header cannot match.

#include "precompiled.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
