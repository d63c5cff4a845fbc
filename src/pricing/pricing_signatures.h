#pragma once

// Parameter lists of the pricing procedures. Each pricing class registers
// them when it is made; the program may also register them at start.

void register_pricing_signatures();
