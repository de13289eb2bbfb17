// XmlNarvoSaver: writes the front end's layout of a network (submodels,
// screen attributes, bar charts, text boxes, outcome texts, questions and
// documentation links) as the "narvo" extension element.
#pragma once

#include <string>

#include "formats/xml/xmlWriterExtension.h"

class ZUN_network;
struct ZUN_visualAttributes;
class ZUN_header;

class XmlNarvoSaver : public IXmlWriterExtension {
public:
    explicit XmlNarvoSaver(ZUN_network& network) : network_(network) {}
    virtual ~XmlNarvoSaver() = default;

    void Write(IXmlWriter& writer) override;
    void GetComment(std::string& out) override;
    void Release() override { delete this; }

private:
    void WriteContents(int submodel);
    void WriteSubmodel(int submodel);
    void WriteNode(int handle);
    void WriteAppearance(const ZUN_header& header, const ZUN_visualAttributes& screen);
    void WriteRectangle(const char* element, int centerX, int centerY, int width, int height);

    ZUN_network& network_;
    int root_ = -1;
    IXmlWriter* writer_ = nullptr;
};
