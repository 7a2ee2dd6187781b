#pragma once

// Puts the components layer's real user services in place: the error, information and question
// boxes, the amount in words and sending a report by e-mail. Their procedure variables install
// them at program start in any executable that links their files; the program's start calls this
// as well, so the real boxes never depend on which files happen to be linked.
void installComponentServices();
