#pragma once

#include "LeakageConversion.h"

#include "SensorSpec.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/EvaluationContext.h"

namespace varnek::demo {

// Stores readings the way a receive session and its Save do: the simulator's record bytes go
// through the program's evaluation into the temporary tables and are saved from there with a
// note, so the stored currents, waveforms and totals are exactly what the program would have
// made of them.
class ReadingWriter {
public:
    ReadingWriter(const db::Database& db, const LeakageConversion& conversion);

    // Throws DemoError when the program refuses the reading (a fault of the demo data).
    void write(const sim::SensorSpec& reading, const QString& note);

private:
    const db::Database& db_;
    ScriptedPrompter prompter_;
    EvaluationContext context_;
};

}  // namespace varnek::demo
