// Registers the game's component types with the engine (filled as subsystems land).
