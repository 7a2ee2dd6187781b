#pragma once

// Registers every streamable class of the data layer (connections, datasets, update objects, data
// sources, field classes) with the class registry, so report streams can name them. Idempotent.
void registerDbClasses();
