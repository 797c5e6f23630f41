# (filled in as the project grows)
