// The game: one folder per subsystem below this one.
