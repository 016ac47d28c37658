#pragma once

#include "base/Prompter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace varnek::bench {

// Windows measured by a benchmark ask nothing on their measured paths; a question would wait for
// a user who is not there, so it ends the run loudly instead of skewing the figures.
class UnansweredPrompter : public Prompter {
public:
    Button answer(const Question& question) override {
        std::fprintf(stderr, "benchmark: unexpected question: %s\n", qPrintable(question.text));
        std::abort();
    }

    static std::unique_ptr<Prompter> make(QWidget*) { return std::make_unique<UnansweredPrompter>(); }
};

}  // namespace varnek::bench
