#pragma once

// When KESTROVA_SEAM_LOG names a file, the program writes every message box,
// modal form and sound to it (one JSON object per line) instead of showing
// boxes, and answers each box with the next button of KESTROVA_SEAM_ANSWERS
// (comma-separated names such as "Yes,Cancel"), or its default button. This
// lets tests drive the real program as a separate process.
void install_seam_log_from_environment();
