#pragma once

// How every benchmark states a goal, so that scripts/bench can count them: "goal <= X: met",
// "met in CPU time" or "NOT MET" ends the line. A goal on a shared machine is met when the
// wall-clock ratio and the processor ratio both meet it; when only the processor's does, the
// machine was busy and the goal is counted apart. A figure with one measure (a server's wait,
// a count) is judged on it alone.
#include <QByteArray>
#include <cstdio>

inline const char *goalVerdict(double wall, double cpu, double goal)
{
    if (cpu > goal)
        return "NOT MET";
    return wall <= goal ? "met" : "met in CPU time";
}

inline const char *goalVerdict(double value, double goal)
{
    return value <= goal ? "met" : "NOT MET";
}

// "goal <= 1.20: met" with the goal's decimals and, when given, its unit.
inline QByteArray goalText(double goal, const char *verdict, const char *unit = "")
{
    char text[96];
    std::snprintf(text, sizeof text, "goal <= %.2f%s: %s", goal, unit, verdict);
    return text;
}
