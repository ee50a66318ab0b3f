# Topics of the English help file (see make_help.py). [[n]] links to topic n
# with its title, [[n|text]] with the given text.
FILE_TITLE = "Scrivalon Help"
CONTENTS = "Contents"

TOPICS = [
(0, "Scrivalon Help: Contents", """
<p>Scrivalon keeps your notes in <b>books</b>. A book is divided into <b>categories</b>, shown as coloured tabs,
and every category holds <b>notes</b>: pages of formatted text with their pictures. Choose a topic below;
the buttons at the top of this window go <b>Back</b> and <b>Next</b> through the topics you have read, and
<b>Content</b> brings you back to this page.</p>
<ul class="contents">
<li class="group">Getting started</li>
<li>[[1]]</li>
<li>[[2]]</li>
<li>[[3]]</li>
<li class="group">Books and categories</li>
<li>[[4]]</li>
<li>[[30]]</li>
<li>[[31]]</li>
<li>[[29]]</li>
<li>[[5]]</li>
<li>[[7]]</li>
<li>[[8]]</li>
<li class="group">Notes</li>
<li>[[6]]</li>
<li>[[9]]</li>
<li>[[10]]</li>
<li>[[11]]</li>
<li>[[12]]</li>
<li>[[13]]</li>
<li class="group">Writing and editing</li>
<li>[[14]]</li>
<li>[[17]]</li>
<li>[[18]]</li>
<li>[[19]]</li>
<li class="group">Finding, sorting and moving around</li>
<li>[[15]]</li>
<li>[[16]]</li>
<li>[[20]]</li>
<li>[[21]]</li>
<li class="group">Printing and saving</li>
<li>[[22]]</li>
<li>[[23]]</li>
<li class="group">Settings</li>
<li>[[24]]</li>
<li>[[25]]</li>
<li>[[26]]</li>
<li>[[27]]</li>
<li class="group">More</li>
<li>[[28]]</li>
<li>[[32]]</li>
<li>[[33]]</li>
<li>[[34]]</li>
</ul>
"""),

(1, "Welcome to Scrivalon", """
<p>Scrivalon is a note keeper. Everything you write is kept in a <b>book</b>; you may keep as many books as
you like, for example one for work, one for a journey and one for recipes. Inside a book, notes are grouped
by <b>category</b>. Each category has a caption, a description and a colour, and appears as a coloured tab
at the side of the page area. A <b>note</b> is a page with a title, formatted text, links and pictures.</p>
<p>With Scrivalon you can:</p>
<ul>
<li>create, read, edit, rename, move and delete notes ([[9]], [[14]]);</li>
<li>create, change and delete categories ([[7]]) and books ([[30]]);</li>
<li>paste text and pictures from other programs ([[18]]);</li>
<li>search notes by title, by text and by date ([[15]]) and sort the note list ([[20]]);</li>
<li>go back and forth through the notes you have viewed ([[21]]);</li>
<li>print notes and save them as web pages ([[22]], [[23]]);</li>
<li>pass whole books to another computer ([[29]]);</li>
<li>switch the language of the menus and dialogs ([[24]]).</li>
</ul>
<p>Everything you change is stored at once in the book on disk: there is no separate "save the book" step.
A note that you are editing is stored when you choose <b>Save</b> (Ctrl+S).</p>
"""),

(2, "The main window", """
<p>Scrivalon looks like one window but is made of two parts:</p>
<ul>
<li>the <b>main window</b> at the top, with the menu bar and two tool bars;</li>
<li>the <b>content window</b> under it, with the page area, the category tabs along its edge and the note header.</li>
</ul>
<p>The two move together: drag the main window by its frame and the content window follows.</p>
<h2>Tool bars</h2>
<p>The upper tool bar holds <b>Back</b>, <b>Next</b> and <b>Home</b> ([[21]]). The lower tool bar holds the
commands for writing: new note, save, undo and redo, cut, copy and paste, bold, italic and underline,
alignment, numbered and bulleted lists, font, picture and hyperlink ([[17]], [[18]]). Most of them are
available only while a note is being edited ([[14]]). Rest the mouse on a button to see what it does.</p>
<h2>Menus</h2>
<table class="keys">
<tr><td class="k">File</td><td>books manager, category manager, new note, save, import and export, page setup, preview, print, exit</td></tr>
<tr><td class="k">Edit</td><td>undo, redo, cut, copy, paste, select all, global find</td></tr>
<tr><td class="k">View</td><td>edit mode, interface language, sort order, Go To (Back, Next, Home), hiding the tool bar, teaching hints</td></tr>
<tr><td class="k">Text</td><td>font, lists, bold, italic, underline, alignment, picture, hyperlink, find in the note</td></tr>
<tr><td class="k">Books</td><td>one item for every book; the checked one is open ([[4]])</td></tr>
<tr><td class="k">Help</td><td>this help (<b>Scrivalon Help</b>, F1), the maker's other products (<b>Our Products</b>), a <b>Questionnaire</b>, the About box</td></tr>
</table>
<h2>The page area</h2>
<p>When a book is opened, the page area shows the book's caption. Click a category tab to list its notes
([[6]]); click a note's title to read it ([[10]]). Above a list or a note, the header shows what is on show.</p>
"""),

(3, "Getting started", """
<p>When Scrivalon starts for the first time it is in <b>teaching mode</b>: small hint windows explain each
window and page the first time you meet them ([[26]]).</p>
<ol>
<li><b>Create a book.</b> If there is no book yet, Scrivalon opens the books manager for you. Press
<b>New...</b>, type a caption and, if you like, a description, and press <b>Add</b> ([[31]]).</li>
<li><b>Open it.</b> Choose the book in the <b>Books</b> menu ([[4]]).</li>
<li><b>Create a category.</b> Choose <b>File &gt; Category Manager...</b>, press <b>Add...</b>, give the
category a caption, a colour and a description ([[8]]). Its tab appears at the edge of the page area.</li>
<li><b>Write a note.</b> Click the tab, then choose <b>File &gt; New Record...</b> (Ctrl+N) and type the
note's name ([[9]]). The new note opens ready for writing.</li>
<li><b>Save.</b> Press Ctrl+S or the save button whenever you want to keep what you wrote ([[14]]).</li>
</ol>
<p class="note">Scrivalon asks before it leaves a note with changes that are not saved: <b>Yes</b> saves them,
<b>No</b> throws them away and <b>Cancel</b> keeps you in the note.</p>
"""),

(4, "Books", """
<p>A <b>book</b> is a separate collection of categories and notes with a caption and a description.
Only one book is open at a time; its caption stands in the title of the main window.</p>
<h2>Opening a book</h2>
<p>The <b>Books</b> menu lists every book. Choose one to open it; the checked item is the open book.
Rest the mouse on an item to read the book's description. Scrivalon remembers the book you opened last
and opens it again at the next start.</p>
<h2>Managing books</h2>
<p>Books are created, renamed, described, deleted, exported and imported in the [[30]]
(<b>File &gt; Books Manager...</b>). Each book is kept in its own folder, so a book can also be copied to
another computer ([[29]]).</p>
"""),

(5, "Categories and tabs", """
<p>Each book is divided into <b>categories</b>. A category has a <b>caption</b>, a <b>colour</b> and a
<b>description</b>. The categories of the open book are shown as coloured tabs along the edge of the page
area; the tab of the category on show stands out from the others. When there are more tabs than fit,
scroll them with the small scroll bar beside them.</p>
<ul>
<li>Click a tab to list the notes of that category ([[6]]).</li>
<li>Rest the mouse on a tab to read the category's description.</li>
<li>Create, change and delete categories in the [[7]].</li>
</ul>
<p>A new book has no categories. Until you create one, Scrivalon reminds you that a category is needed
before notes can be written.</p>
"""),

(6, "The note list", """
<p>Clicking a category tab shows the list of its notes. The newest note stands first. Each line shows
three small buttons and the note's title:</p>
<table class="keys">
<tr><td class="k"><img src="../html/prem.gif" alt="delete"> <img src="../html/rem.gif" alt="delete"></td><td>delete the note ([[13]])</td></tr>
<tr><td class="k"><img src="../html/pmove.gif" alt="move"> <img src="../html/move.gif" alt="move"></td><td>move the note to another category ([[12]])</td></tr>
<tr><td class="k"><img src="../html/pedit.gif" alt="rename"> <img src="../html/edit.gif" alt="rename"></td><td>give the note a new name ([[11]])</td></tr>
</table>
<p>The buttons light up under the mouse. Click the title to open the note ([[10]]). Rest the mouse on a
title to see when the note was created and when it was last changed.</p>
<p>The list can be sorted by name, by creation time or by change time ([[20]]). A category without
notes shows a short message instead of the list; create a note with <b>File &gt; New Record...</b>
([[9]]).</p>
"""),

(7, "The category manager", """
<p>Open the category manager with <b>File &gt; Category Manager...</b>. It lists the categories of the open
book, each with its colour and caption, and shows the description of the selected one.</p>
<table class="keys">
<tr><td class="k">Add...</td><td>creates a new category: give it a caption, a colour and a description ([[8]]).</td></tr>
<tr><td class="k">Edit...</td><td>changes the caption, colour or description of the selected category ([[8]]).</td></tr>
<tr><td class="k">Remove</td><td>deletes the selected category <b>together with all its notes</b>, after you confirm.</td></tr>
<tr><td class="k">Help</td><td>opens this page.</td></tr>
<tr><td class="k">OK</td><td>closes the manager; the tabs are drawn again with your changes.</td></tr>
</table>
<p>Every change is stored in the book at once; there is no undo. The colour you choose is the colour of
the category's tab in the content window.</p>
<p class="note">Removing a category cannot be undone. If you want to keep some of its notes, move them to
another category first ([[12]]).</p>
"""),

(8, "Creating and changing a category", """
<p>The category manager's <b>Add...</b> and <b>Edit...</b> buttons open a small dialog with three fields:</p>
<table class="keys">
<tr><td class="k">Caption</td><td>the name on the tab. It cannot be empty; blanks at both ends are removed.</td></tr>
<tr><td class="k">Color</td><td>press <b>Edit...</b> beside it to pick the tab colour.</td></tr>
<tr><td class="k">Description</td><td>a longer text, shown when you rest the mouse on the tab and in the category manager.</td></tr>
</table>
<p>Press <b>Add</b> (or <b>Change</b>) to store the category, or <b>Cancel</b> to close the dialog without
changes. Esc also cancels. See [[7]].</p>
"""),

(9, "Creating a note", """
<ol>
<li>Click the tab of the category the note belongs to.</li>
<li>Choose <b>File &gt; New Record...</b>, press Ctrl+N or the new-note button on the tool bar.</li>
<li>Type the note's title. The current date and time are suggested; you may keep them. Blanks at both ends
are removed, and an empty name cannot be used.</li>
<li>Press <b>OK</b> or Enter.</li>
</ol>
<p>The new note is stored in the category and opened in edit mode, so you can start writing at once
([[14]]). Remember to save (Ctrl+S) when you have written something.</p>
<p>New Record is available only while a category's list is on show; after a search, click a tab first.</p>
"""),

(10, "Reading a note", """
<p>Click a note's title in the note list to open it. The header above the page shows the note's title
and, in brackets, its category as a link: click the category to go back to the note list. After a
search, the link leads back to the search results instead.</p>
<p>At the right of the header stands the edit-mode picture: <img src="../html/ModeEdit.jpg" alt="view"> while
you read, <img src="../html/AModeEdit.jpg" alt="edit"> while you edit. Click it to switch between reading and
editing ([[14]]).</p>
<p>While a note is on show you can copy text from it (Ctrl+C), select all (Ctrl+A), find text in it
(Ctrl+F, [[19]]), print it ([[22]]) or save it as a web page ([[23]]). Links to web sites in a note open
in your web browser.</p>
<p>Every note you open is remembered in the history, so <b>Back</b> and <b>Next</b> bring you to it again
([[21]]).</p>
"""),

(11, "Renaming a note", """
<p>In the note list, click the rename button <img src="../html/pedit.gif" alt="rename"> in front of the note.
Type the new name and press <b>OK</b> or Enter. The name cannot be empty. The new name is also written
into the title of the note's page. <b>Cancel</b> or Esc keeps the old name.</p>
"""),

(12, "Moving a note", """
<p>In the note list, click the move button <img src="../html/pmove.gif" alt="move"> in front of the note. The
dialog shows the note's name and its creation and change dates. Choose the category it should go to and
press <b>OK</b>. The note leaves the current list and appears in the other category. <b>Cancel</b> or
Esc leaves it where it is.</p>
"""),

(13, "Deleting a note", """
<p>In the note list, click the delete button <img src="../html/prem.gif" alt="delete"> in front of the note.
Scrivalon asks for confirmation and shows the note's name; press <b>OK</b> to delete it together with its
pictures, or <b>Cancel</b> to keep it.</p>
<p class="note">A deleted note cannot be brought back. An entry of the history that pointed to it is
dropped when you reach it with Back or Next ([[21]]).</p>
"""),

(14, "Editing and saving a note", """
<p>Open a note and switch to <b>edit mode</b> in one of these ways:</p>
<ul>
<li>click the edit-mode picture <img src="../html/ModeEdit.jpg" alt="view"> at the right of the note header;</li>
<li>choose <b>View &gt; Edit Record</b>.</li>
</ul>
<p>The page becomes editable, the picture turns into <img src="../html/AModeEdit.jpg" alt="edit"> and the
writing commands of the tool bar and of the <b>Text</b> menu become available ([[17]], [[18]]). Right-click
inside the page for a menu of the most used commands.</p>
<h2>Saving</h2>
<p>Choose <b>File &gt; Save</b>, press Ctrl+S or the save button. The note is stored with every picture it
shows; its change time becomes now. You stay in edit mode and can go on writing.</p>
<h2>Leaving edit mode</h2>
<p>Click the edit-mode picture again or clear <b>View &gt; Edit Record</b>. When the note has changes that
are not saved, Scrivalon asks whether to save them: <b>Yes</b> saves, <b>No</b> throws the changes away,
<b>Cancel</b> stays in edit mode. The same question comes whenever another command would leave the
edited note: choosing a tab or a book, Back, Next, Home, Global Find or closing the program.</p>
<p class="note">While a note is being edited the window cannot be resized.</p>
"""),

(15, "Finding notes", """
<p>Choose <b>Edit &gt; Global Find...</b> or press Ctrl+Alt+F to open the find dialog.</p>
<table class="keys">
<tr><td class="k">Note title</td><td>words that must appear in the note's title.</td></tr>
<tr><td class="k">Text in note</td><td>words that must appear in the note's page.</td></tr>
<tr><td class="k">Match case</td><td>when ticked, capital and small letters must match exactly.</td></tr>
<tr><td class="k">Where to search?</td><td><b>In this category or in the notes found</b>: only the notes listed now;
<b>In all categories of this book</b>: every note of the open book (this may take a while in a large book).</td></tr>
</table>
<p>Fill in at least one of the two phrases; the <b>Find</b> button becomes available. A note is found when
it holds <b>every</b> word of the phrase, in any order, also inside longer words.</p>
<h2>Dates</h2>
<p>Press <b>More &gt;&gt;</b> to show the date conditions (<b>When was the note last changed?</b>): no date
condition, within the last week, month or year, or a range of your own (<b>Specify a range</b>). For a range,
choose whether the change date (<b>Changed</b>) or the creation date (<b>Created</b>) counts, and the first and
last day. <b>Less &lt;&lt;</b> hides the date conditions again.</p>
<p>The results are listed in the page area ([[16]]). Searching <b>In this category or in the notes found</b>
after a search narrows down the earlier results.</p>
"""),

(16, "Search results", """
<p>After a search the header reads <b>Search results:</b> and the page lists the notes found, each followed by
the caption of its category in brackets. Use them as an ordinary note list: open, rename, move or delete
a note ([[6]]), or sort the results ([[20]]).</p>
<p>When you open a note from the results, the link <b>Back to search results</b> in the note header leads back to them. When
nothing was found, a page says so; try fewer words or a wider date range.</p>
<p>Click any category tab to leave the results.</p>
"""),

(17, "Formatting text", """
<p>In edit mode ([[14]]) the <b>Text</b> menu, the tool bar and the right-click menu format the text:</p>
<table class="keys">
<tr><td class="k">Bold, Italic, Underline</td><td>the B, I and U buttons or the Text menu</td></tr>
<tr><td class="k">Align Left, Center, Right</td><td>aligns the paragraph</td></tr>
<tr><td class="k">Bulleted List, Numbered List</td><td>starts a bulleted or a numbered list</td></tr>
<tr><td class="k">Font</td><td>chooses the font, size and colour of the selected text</td></tr>
<tr><td class="k">Undo, Redo</td><td>Ctrl+Z and Ctrl+Y</td></tr>
<tr><td class="k">Cut, Copy, Paste</td><td>Ctrl+X, Ctrl+C, Ctrl+V</td></tr>
<tr><td class="k">Select All</td><td>Ctrl+A</td></tr>
</table>
<p>Formatting applies to the selected text, or to the text you type next.</p>
"""),

(18, "Pictures and links", """
<h2>Pictures</h2>
<p>In edit mode choose <b>Text &gt; Paste Image...</b> or the picture button and pick a picture file. You
may also copy a picture or a part of a web page in another program and paste it with Ctrl+V: Scrivalon
takes the pictures in along with the text.</p>
<p>When you save, every picture the note shows is copied into the book and kept with the note, so the
note still shows it after the original file is moved or deleted, and also when the book is taken to
another computer ([[29]]).</p>
<h2>Links</h2>
<p>Select some text and choose <b>Text &gt; Paste Hyperlink...</b> or the hyperlink button, then type the
address. When the note is read, a click on the link opens the address in your web browser or mail
program.</p>
"""),

(19, "Finding text in a note", """
<p>Choose <b>Text &gt; Find in Message...</b> or press Ctrl+F while a note is on show to look for a word in
that note. To look through many notes at once use the find dialog instead ([[15]]).</p>
"""),

(20, "Sorting the note list", """
<p>While a note list is on show, choose <b>View &gt; Sort Notes By</b> and one of:</p>
<table class="keys">
<tr><td class="k">Title</td><td>alphabetical order of the titles</td></tr>
<tr><td class="k">Creation Time</td><td>by creation time (the usual order)</td></tr>
<tr><td class="k">Change Time</td><td>by the time of the last change</td></tr>
</table>
<p>The list shows the greatest element first: the newest note, or the title last in alphabetical order.
The order applies to the list on show; when you click a tab again the category is listed by creation
time. Sorting is not available while a note is open.</p>
"""),

(21, "History: Back, Next and Home", """
<p>Scrivalon remembers the notes you open, across categories and books, like a web browser.</p>
<table class="keys">
<tr><td class="k">Back</td><td>shows the note you viewed before this one.</td></tr>
<tr><td class="k">Next</td><td>after Back, goes forward again.</td></tr>
<tr><td class="k">Home</td><td>shows the title page of the open book.</td></tr>
</table>
<p>The three buttons stand on the upper tool bar; the same commands are under <b>View &gt; Go To</b>. Rest the
mouse on Back or Next to see which note it leads to. When you go back and then open another note, the
notes that were ahead of you are forgotten.</p>
<p>If a note of the history has been deleted since, or its book is gone, Scrivalon says so and drops that
entry.</p>
"""),

(22, "Printing", """
<p>Open a note, then use the <b>File</b> menu:</p>
<table class="keys">
<tr><td class="k">Page Setup...</td><td>paper size, margins, header and footer</td></tr>
<tr><td class="k">Print Preview...</td><td>shows the pages as they will be printed</td></tr>
<tr><td class="k">Print...</td><td>Ctrl+P: chooses the printer and prints</td></tr>
</table>
<p>When the note is being edited, the stored version of the note is printed; save first if you want your
latest changes on paper.</p>
"""),

(23, "Saving a note as a web page", """
<p>Choose <b>File &gt; Export &gt; Note to HTML File...</b> while a note is on show and pick a file name. The note
is written as an HTML page that any web browser can open.</p>
"""),

(24, "Interface languages", """
<p>Choose <b>View &gt; Language</b> and a language to change the words of the menus, dialogs, hints and
messages. The choice is kept for the next start. The help switches to the same language.</p>
<p>The languages offered are the language files in the <code>localization</code> folder of the program folder;
a new language is added by putting its file there ([[28]]).</p>
"""),

(25, "Hiding the tool bar", """
<p>With <b>View &gt; Hide Toolbar</b> ticked, the main window with its menu and tool bars hides itself when
the mouse leaves it, leaving more room for the page. Move the mouse to the top of the page area to bring it
back.</p>
<p><b>View &gt; Toolbar Hiding Delay</b> chooses how long Scrivalon waits before it hides the tool bar; 0 hides
it at once. The switch is kept for the next start.</p>
"""),

(26, "Teaching hints", """
<p>While <b>View &gt; Teaching</b> is ticked, a small window explains each part of the program the first time
you meet it: the note list, a note, edit mode, the dialogs, and so on. Tick <b>Don't show hints any more</b> at
the bottom of a hint, or clear <b>View &gt; Teaching</b>, to stop the hints. Tick the menu item again to have them back.</p>
"""),

(27, "Keyboard shortcuts", """
<table class="keys">
<tr><td class="k">Ctrl+N</td><td>new note ([[9]])</td></tr>
<tr><td class="k">Ctrl+S</td><td>save the note being edited ([[14]])</td></tr>
<tr><td class="k">Ctrl+P</td><td>print ([[22]])</td></tr>
<tr><td class="k">Ctrl+Z / Ctrl+Y</td><td>undo / redo</td></tr>
<tr><td class="k">Ctrl+X / Ctrl+C / Ctrl+V</td><td>cut / copy / paste</td></tr>
<tr><td class="k">Ctrl+A</td><td>select all</td></tr>
<tr><td class="k">Ctrl+F</td><td>find in the note ([[19]])</td></tr>
<tr><td class="k">Ctrl+Alt+F</td><td>find notes ([[15]])</td></tr>
<tr><td class="k">F1</td><td>this help</td></tr>
<tr><td class="k">Esc</td><td>closes a dialog without changes</td></tr>
<tr><td class="k">Enter</td><td>confirms the name in the new-note and rename dialogs and the category in the move dialog</td></tr>
</table>
<p>In this help window, Ctrl+C copies the selected text and Ctrl+P prints the topic.</p>
"""),

(28, "Where your notes are kept", """
<p>Everything Scrivalon keeps lies in its program folder:</p>
<table class="keys">
<tr><td class="k">data/</td><td>one folder per book (named <code>book</code> and a number), holding <code>book.cini</code>
(caption and description) and the two stores <code>cat</code> and <code>notes</code>.</td></tr>
<tr><td class="k">sys.cini</td><td>your settings: the open book, the language, the window size, the tool-bar hiding and teaching switches.</td></tr>
<tr><td class="k">localization/</td><td>the language files ([[24]]).</td></tr>
<tr><td class="k">help/</td><td>these help pages.</td></tr>
<tr><td class="k">html/</td><td>the page templates and pictures of the note list.</td></tr>
<tr><td class="k">temp/</td><td>the page on show; emptied at every start and exit.</td></tr>
<tr><td class="k">errorlog.txt</td><td>a record of errors, useful when you report a problem.</td></tr>
</table>
<p>To back up your notes, copy the <code>data</code> folder, or export the books one by one ([[29]]).</p>
"""),

(29, "Exporting and importing books", """
<h2>Export</h2>
<p><b>File &gt; Export &gt; Book...</b> copies the open book into a folder you choose; the books manager's
<b>Export...</b> button does the same for the book selected there ([[30]]). The copy is a folder named like
the book's own folder. If that folder already exists, Scrivalon asks whether to write over it.</p>
<h2>Import</h2>
<p><b>File &gt; Import &gt; Book...</b> (or <b>Import...</b> in the books manager) asks for a book folder, that is a
folder holding a <code>book.cini</code>, such as one made by Export. The book is copied into Scrivalon as a new
book and appears in the <b>Books</b> menu. A folder that is not a book is refused with a message and nothing
is added.</p>
<p>Export and import are the way to take books to another computer or to keep a backup.</p>
"""),

(30, "The books manager", """
<p>Open the books manager with <b>File &gt; Books Manager...</b>. It lists every book and shows the
description of the selected one.</p>
<table class="keys">
<tr><td class="k">New...</td><td>creates a new, empty book ([[31]]).</td></tr>
<tr><td class="k">Edit...</td><td>changes the caption and description of the selected book ([[31]]).</td></tr>
<tr><td class="k">Delete</td><td>deletes the selected book with all its categories and notes, after you confirm. The open
book cannot be deleted: open another book first.</td></tr>
<tr><td class="k">Export...</td><td>copies the selected book into a folder you choose ([[29]]).</td></tr>
<tr><td class="k">Import...</td><td>adds a book from a book folder ([[29]]).</td></tr>
<tr><td class="k">Help</td><td>opens this page.</td></tr>
<tr><td class="k">OK</td><td>closes the manager; the <b>Books</b> menu is built again.</td></tr>
</table>
<p>The manager never opens a book; choose the book in the <b>Books</b> menu afterwards ([[4]]).</p>
<p class="note">Deleting a book cannot be undone. Export it first if you may need it again.</p>
"""),

(31, "Creating and changing a book", """
<p>In the books manager, <b>New...</b> opens a dialog for a new book and <b>Edit...</b> one for the selected
book:</p>
<table class="keys">
<tr><td class="k">Book caption</td><td>the book's name in the Books menu and in the window title. It cannot be empty.</td></tr>
<tr><td class="k">Description</td><td>a longer text, shown in the books manager and as the hint of the book's menu item.</td></tr>
</table>
<p>Press <b>Add</b> (or <b>Change</b>) to store, <b>Cancel</b> or Esc to close without changes. A new book is
empty: open it and create its first category ([[7]]).</p>
"""),

(32, "Using the help window", """
<p>The help window shows one topic at a time.</p>
<table class="keys">
<tr><td class="k">Back, Next</td><td>walk through the topics you have read in this window.</td></tr>
<tr><td class="k">Content</td><td>shows the list of all topics ([[0|the contents]]); also in the File menu.</td></tr>
<tr><td class="k">Print</td><td>prints the topic (File &gt; Print, Ctrl+P).</td></tr>
<tr><td class="k">Exit</td><td>closes the help window.</td></tr>
</table>
<p>Underlined words lead to other topics. The Help buttons of the category manager, the find dialog and the
books manager open the topic that belongs to them; F1 in the main window opens the contents.</p>
"""),

(33, "Lanternview, the help viewer", """
<p>Lanternview is a small separate program that shows one topic of a help file like this one in the same
help window. It is started with five words on its command line:</p>
<p><code>lanternview FILE FOLDER TOPIC HEIGHT WIDTH</code></p>
<table class="keys">
<tr><td class="k">FILE</td><td>the help file, for example <code>Help_English.htm</code></td></tr>
<tr><td class="k">FOLDER</td><td>the folder of the help file, ending in <code>/</code>, or <code>NULL</code> for Lanternview's own folder</td></tr>
<tr><td class="k">TOPIC</td><td>the number of the topic to show; 0 is the contents</td></tr>
<tr><td class="k">HEIGHT, WIDTH</td><td>the size of the window in pixels; a height of 0 keeps the usual size and place</td></tr>
</table>
<p>For example <code>lanternview Help_English.htm NULL 15 600 750</code> shows the topic about finding notes.
The words cannot contain blanks. With fewer than five words Lanternview does not start. When the help
file of a language is missing, the English one in the same folder is shown.</p>
"""),

(34, "Messages and problems", """
<table class="keys">
<tr><td class="k">The program asks to save a note</td><td>you are leaving a note with changes that are not saved ([[14]]).</td></tr>
<tr><td class="k">A book is needed</td><td>there is no book yet: create one in the books manager ([[30]]).</td></tr>
<tr><td class="k">The last book was not found</td><td>the book opened last is gone; another book is opened instead.</td></tr>
<tr><td class="k">The history entry is out of date</td><td>the note or book reached with Back or Next was deleted ([[21]]).</td></tr>
<tr><td class="k">Wrong book format</td><td>the folder chosen for import holds no <code>book.cini</code> ([[29]]).</td></tr>
<tr><td class="k">The book cannot be deleted</td><td>it is the open book, or its folder is in use: open another book first.</td></tr>
</table>
<p>Details of errors are written to <code>errorlog.txt</code> in the program folder ([[28]]).</p>
"""),
]
