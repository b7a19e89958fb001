// The project's own web address. Every text that points at this project (general
// information, help, accessibility and localisation pages) is built from this one macro,
// by literal concatenation, so moving the site means changing one line.
#pragma once

#define VESK_PROJECT_URL "https://vesk-project.org"
