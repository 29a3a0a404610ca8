/*
 * Adds the key-log template, then the picture template built from the given factories, to the
 * document manager, each handed over as a unique_ptr.
 */
#include "app/DocumentTemplates.h"

#include "documents/DocManager.h"
#include "documents/DocumentTexts.h"
#include "keylog/CKeylogMultiDocTmpl.h"

#include <memory>

void RegisterDocTemplates(DocManager& manager, DocTemplate::Factories pictureFactories)
{
    manager.AddDocTemplate(std::make_unique<CKeylogMultiDocTmpl>(DocStringId::KeyLogTemplate));
    manager.AddDocTemplate(
        std::make_unique<DocTemplate>(DocStringId::PictureTemplate, std::move(pictureFactories)));
}
