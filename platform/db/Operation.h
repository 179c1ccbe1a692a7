#pragma once
// The things the program does, one after another. A search takes in what other stations stored
// (TTable.h) with one look at the folder's change stamp per operation, not one per search: on a
// network folder every lock is a round trip. The application begins an operation for each event
// it handles; a step that gathers data apart from the event that started it (a report's data)
// begins its own. A transaction, a read from the start, a refresh and a record lock look anew
// all the same.

// Begins the next operation: its searches see what other stations stored until now.
void BeginOperation();
