// Connects every control's event to its handler, as the form description does.
#pragma once

struct Program;

void WireHandlers(Program& program);
