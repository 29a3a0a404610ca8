/*
 * Supplies the picture template's factories: each lambda allocates a new document, frame or view,
 * and the view ignores the frame it is given.
 */
#include "PictureFactories.h"

#include "CTestBitmapDoc.h"
#include "CTestBitmapFrame.h"
#include "CTestBitmapView.h"

DocTemplate::Factories PictureFactories()
{
    DocTemplate::Factories factories;
    factories.document = [] { return new CTestBitmapDoc; };
    factories.frame = [] { return new CTestBitmapFrame; };
    factories.view = [](DocFrame*) { return new CTestBitmapView; };
    return factories;
}
