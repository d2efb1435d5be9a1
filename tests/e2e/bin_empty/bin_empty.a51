; nothing emitted: one fill byte
