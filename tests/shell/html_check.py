# Parses an HTML page (Windows-1252) and prints the tags and the text of the
# paragraphs, one a line, for the help export test; exits 1 on a parse error.
import sys
from html.parser import HTMLParser


class Collect(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = 0
        self.texts = []

    def handle_starttag(self, tag, attrs):
        self.tags += 1

    def handle_data(self, data):
        if data.strip("\n"):
            self.texts.append(data)


try:
    page = open(sys.argv[1], "rb").read().decode("cp1252")
    p = Collect()
    p.feed(page)
    p.close()
except Exception as e:  # noqa: BLE001
    print("error", e)
    sys.exit(1)
print("tags", p.tags)
for t in p.texts:
    print("text", t.replace("\xa0", "_").encode("utf-8").decode("utf-8"))
