#pragma once

// The program's two kinds of document: key logs (string 129, at most one open) and
// captured pictures (string 130). Called once at start-up.
#include "documents/DocTemplate.h"

class DocManager;

void RegisterDocTemplates(DocManager& manager, DocTemplate::Factories pictureFactories);
