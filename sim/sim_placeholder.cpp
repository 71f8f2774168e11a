// The simulators of the outside devices live in this folder.
