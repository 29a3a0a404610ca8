#pragma once

// The picture template's document, frame and view.
#include "documents/DocTemplate.h"

DocTemplate::Factories PictureFactories();
