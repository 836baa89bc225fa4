#include "text/text_engine.h"

text_engine_state text_engine;

void text_engine_reset() { text_engine = text_engine_state{}; }
