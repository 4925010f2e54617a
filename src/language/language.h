#pragma once
// The detail language: tokens, expressions, variables, strings, data files and syntax checks.

#include "language/codes.h"
#include "language/data_files.h"
#include "language/expression_plan.h"
#include "language/expressions.h"
#include "language/random.h"
#include "language/strings.h"
#include "language/syntax.h"
#include "language/tokens.h"
#include "language/variables.h"
