// Qt implementations live in this folder.
