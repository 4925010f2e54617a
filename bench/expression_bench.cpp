// The interpreter's overhead: a typical lighting expression evaluated from its tokens, against
// the same expression written directly in C++ with the same arithmetic (each operation in
// double, stored back as float). The interpreted benchmark times the native form itself, right
// after its own loop and for as many evaluations, and reports the ratio of the two.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "language/codes.h"
#include "language/data_files.h"
#include "language/expression_plan.h"
#include "language/expressions.h"
#include "language/random.h"
#include "language/strings.h"
#include "language/syntax.h"
#include "language/tokens.h"
#include "language/variables.h"
#include "platform/break_channel.h"

namespace {

using namespace korvand::language;

constexpr const char* lighting_expression = "(A*A + B*B)^0.5 / (1 + C) + SIN(D)";

// DoNotOptimize on a float lvalue is miscompiled by g++ 12 (its "+m,r" constraint garbles the
// variable), so results are handed over as copies.
void use(float value) {
  benchmark::DoNotOptimize(value);
}

float native_lighting(float a, float b, float c, float d) {
  const auto aa = static_cast<float>(double{a} * a);
  const auto bb = static_cast<float>(double{b} * b);
  const auto sum = static_cast<float>(double{aa} + bb);
  const auto length = static_cast<float>(std::pow(double{sum}, 0.5));
  const auto divisor = static_cast<float>(1.0 + c);
  const auto quotient = static_cast<float>(double{length} / divisor);
  const auto sine = static_cast<float>(std::sin(double{d}));
  return static_cast<float>(double{quotient} + sine);
}

struct Inputs {
  float a = 0.3f;
  float b = 0.4f;
  float c = 0.25f;
  float d = 0.7f;
};

// The inputs pass through DoNotOptimize on every call, so nothing is hoisted out of the loop.
double native_seconds(std::int64_t evaluations, Inputs inputs) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < evaluations; ++i) {
    benchmark::DoNotOptimize(inputs);
    use(native_lighting(inputs.a, inputs.b, inputs.c, inputs.d));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void interpreted_lighting(benchmark::State& state) {
  std::string text = lighting_expression;
  const auto tokens = tokenize_line(text);
  korvand::platform::QuietChannel channel;
  RunContext context{channel, {}, {}};
  VariableSet set = create_variable_set(nullptr, context);
  const Inputs inputs;
  set.letters[0] = inputs.a;
  set.letters[1] = inputs.b;
  set.letters[2] = inputs.c;
  set.letters[3] = inputs.d;
  ExpressionPlans plans;  // as a tokenised line of a section keeps them
  const LineRef line{*tokens, text, &plans};

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    evaluate_expression(line, 0, set);
    use(set.value);
  }
  const double interpreted =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double native = native_seconds(state.iterations(), inputs);

  if (set.value != native_lighting(inputs.a, inputs.b, inputs.c, inputs.d)) {
    state.SkipWithError("the interpreted and native values differ");
  }
  const auto evaluations = static_cast<double>(state.iterations());
  state.counters["evaluations_per_second"] = evaluations / interpreted;
  state.counters["native_per_second"] = evaluations / native;
  state.counters["ratio_to_native"] = interpreted / native;
}
BENCHMARK(interpreted_lighting);

void native_lighting_alone(benchmark::State& state) {
  Inputs inputs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    use(native_lighting(inputs.a, inputs.b, inputs.c, inputs.d));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(native_lighting_alone);

// The simplest statement form, for the fixed cost of one evaluation.
void interpreted_simple(benchmark::State& state) {
  std::string text = "X + 1";
  const auto tokens = tokenize_line(text);
  korvand::platform::QuietChannel channel;
  RunContext context{channel, {}, {}};
  VariableSet set = create_variable_set(nullptr, context);
  ExpressionPlans plans;
  const LineRef line{*tokens, text, &plans};
  for (auto _ : state) {
    evaluate_expression(line, 0, set);
    use(set.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(interpreted_simple);

}  // namespace
