"""Tests of the Python module against the built shared library (VESK_LIBRARY names it)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vesk  # noqa: E402


class RepairTest(unittest.TestCase):
    def test_text_in_text_out_with_messages(self):
        output, status, messages = vesk.repair("<title>t</title><p>Hello <b>world", indent="auto",
                                               vesk_mark=False)
        self.assertEqual(output, "<!DOCTYPE html>\n<html>\n<head>\n  <title>t</title>\n</head>\n<body>\n"
                                 "  <p>Hello <b>world</b></p>\n</body>\n</html>\n")
        self.assertEqual(status, 1)
        self.assertEqual([m.key for m in messages], ["MISSING_DOCTYPE", "INSERTING_TAG", "MISSING_ENDTAG_FOR",
                                                     "STRING_CONTENT_LOOKS", "STRING_ERROR_COUNT"])
        self.assertEqual(messages[2], vesk.Message("MISSING_ENDTAG_FOR", vesk.Level.WARNING, 1, 26,
                                                   "missing </b>"))

    def test_option_values_of_each_kind(self):
        cases = [
            ({"show_body_only": True}, "<p>a b c d e f</p>\n"),
            ({"show_body_only": "yes", "wrap": 8}, "<p>a b\nc d e\nf</p>\n"),
            ({"show-body-only": 1, "uppercase_tags": "yes"}, "<P>a b c d e f</P>\n"),
        ]
        for options, expected in cases:
            with self.subTest(options):
                self.assertEqual(vesk.repair("<p>a b c d e f", **options).output, expected)

    def test_bytes_in_bytes_out_in_the_output_encoding(self):
        result = vesk.repair(b"<p>caf\xc3\xa9", show_body_only=True, output_encoding="latin1")
        self.assertEqual(result.output, b"<p>caf\xe9</p>\n")
        result = vesk.repair("<p>caf\u00e9", show_body_only=True, output_encoding="ascii")
        self.assertEqual(result.output, "<p>caf&eacute;</p>\n")

    def test_errors_keep_the_document_back_unless_forced(self):
        result = vesk.repair("<p>x<xyz>y</xyz></p>", show_body_only=True)
        self.assertEqual((result.output, result.status), ("", 2))
        self.assertIn(("UNKNOWN_ELEMENT", vesk.Level.ERROR), [(m.key, m.level) for m in result.messages])
        self.assertIn("STRING_NEEDS_INTERVENTION", [m.key for m in result.messages])
        forced = vesk.repair("<p>x<xyz>y</xyz></p>", show_body_only=True, force_output=True)
        self.assertEqual((forced.output, forced.status), ("<p>xy</p>\n", 2))


class OptionErrorTest(unittest.TestCase):
    def test_bad_names_and_values_raise(self):
        cases = [
            ({"no_such_option": 1}, "unknown option 'no-such-option'"),
            ({"wrap": "wide"}, "bad value 'wide' for option 'wrap': missing or malformed argument for option: wrap"),
            ({"indent": 3}, "bad value '3' for option 'indent'"),
            ({"wrap": True}, "bad value 'yes' for option 'wrap'"),
        ]
        for options, expected in cases:
            with self.subTest(options):
                with self.assertRaises(vesk.OptionError) as caught:
                    vesk.repair("<p>x", **options)
                self.assertTrue(str(caught.exception).startswith(expected), str(caught.exception))
                self.assertIsInstance(caught.exception, ValueError)

    def test_a_refused_value_leaves_the_document_usable(self):
        with vesk.Document() as doc:
            with self.assertRaises(vesk.OptionError):
                doc.set_option("wrap", "wide")
            self.assertEqual(doc.messages, [])
            self.assertEqual(doc.report, "")  # what the refusal said went with the exception
            doc.set_option("show_body_only", True)
            doc.parse("<p>fine")
            self.assertEqual(doc.save_text(), "<p>fine</p>\n")
        with self.assertRaises(vesk.VeskError):
            doc.parse("<p>closed")


class LibraryTest(unittest.TestCase):
    def test_version_and_catalogue(self):
        self.assertEqual(vesk.library_version(), "5.6.0")
        names = vesk.option_names()
        self.assertIn("indent-spaces", names)
        self.assertNotIn("new-custom-tags", names)  # internal
        self.assertEqual(len(vesk.option_names(include_internal=True)), 105)

    def test_files_are_read_and_missing_ones_raise(self):
        with tempfile.TemporaryDirectory() as top:
            path = os.path.join(top, "page.html")
            with open(path, "w") as f:
                f.write("<p>from a file")
            with vesk.Document() as doc:
                doc.set_option("show_body_only", True)
                self.assertEqual(doc.parse_file(path), 0)
                self.assertEqual(doc.save_text(), "<p>from a file</p>\n")
                with self.assertRaises(vesk.VeskError):
                    doc.parse_file(os.path.join(top, "missing.html"))
                self.assertIn("FILE_NOT_FILE", [m.key for m in doc.messages])


if __name__ == "__main__":
    unittest.main()
